#pragma once
// Rows of a patient's name and a study description in the character set their records or
// files name, as the Study List and the corner texts show them ("Last, First"): Latin-9 (ISO
// 8859-15) in each character in which it differs from Latin-1, without and with code
// extensions, Japanese names in code extensions, also with delimiter bytes inside their
// characters, and a Korean name with a byte its set does not hold.

// Qt
#include <QByteArray>
#include <QString>
#include <QtTest>

/// Adds the columns characterSet, name, description (bytes as written) and shownName,
/// shownDescription, and the rows, to the current test's table.
inline void AddShownTextRows()
{
    QTest::addColumn<QByteArray>("characterSet");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownDescription");
    const struct { char byte; const char16_t* character; } latin9[] = {
        {'\xa4', u"\u20ac"}, {'\xa6', u"\u0160"}, {'\xa8', u"\u0161"}, {'\xb4', u"\u017d"},
        {'\xb8', u"\u017e"}, {'\xbc', u"\u0152"}, {'\xbd', u"\u0153"}, {'\xbe', u"\u0178"},
    };
    for (const auto& c : latin9) {
        const QString character = QString::fromUtf16(c.character);
        QTest::addRow("ISO_IR 203 %s", qPrintable(character)) << QByteArray("ISO_IR 203")
            << QByteArray("Ab") + c.byte + "cd^Ef" << QByteArray("Th") + c.byte + "rax"
            << "Ab" + character + "cd, Ef" << "Th" + character + "rax";
    }
    QTest::newRow("ISO 2022 IR 203") << QByteArray("\\ISO 2022 IR 203") << QByteArray("\x1b-b\xbc\xbd^\x1b-b\xa4")
                                     << QByteArray("\x1b-b\xa6\xa8\xb4\xb8\xbe") << QString::fromUtf8("\u0152\u0153, \u20ac")
                                     << QString::fromUtf8("\u0160\u0161\u017d\u017e\u0178");
    QTest::newRow("ISO 2022 IR 87") << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 87")
                                    << QByteArray("\x1b$BI~It\x1b(B^\x1b$BH~:i\x1b(B=Hattori^Misaki")
                                    << QByteArray("\x1b$B%]!<%k\x1b(B") << QString::fromUtf8("\u670d\u90e8, \u7f8e\u54b2")
                                    << QString::fromUtf8("\u30dd\u30fc\u30eb");
    // Bytes of "\" and "=" inside characters of two bytes (本 is 0x4B 0x5C, 十 0x3D 0x3D) divide
    // neither values nor the name's components
    QTest::newRow("ISO 2022 IR 87, delimiter bytes inside characters") << QByteArray("\\ISO 2022 IR 87")
        << QByteArray("\x1b$B;3K\\\x1b(B^\x1b$B==OB;R\x1b(B") << QByteArray("\x1b$B;3K\\\x1b(B CT")
        << QString::fromUtf8("\u5c71\u672c, \u5341\u548c\u5b50") << QString::fromUtf8("\u5c71\u672c CT");
    // A stray byte of 0x80-0xA0 in KS X 1001 (홍길동, 흉부) is replaced alone: the rest shows, with
    // no escape sequence
    QTest::newRow("ISO 2022 IR 149, a stray byte") << QByteArray("\\ISO 2022 IR 149")
        << QByteArray("\x1b$)C\xc8\xab\x80^\x1b$)C\xb1\xe6\xb5\xbf") << QByteArray("\x1b$)C\xc8\xe4\xa0\xba\xce CT")
        << QString::fromUtf8("\ud64d\ufffd, \uae38\ub3d9") << QString::fromUtf8("\ud749\ufffd\ubd80 CT");
}
