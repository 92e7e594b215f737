// Text values in the character sets their data set names, where a byte is wrong: each byte or
// character that no set in force explains shows as one replacement character, and the rest of
// the value reads as written.

// Qt
#include <QtTest>

// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrlo.h>

// Orvane
#include "study/DicomText.h"

class tst_DicomText : public QObject
{
    Q_OBJECT
private slots:
    void replacesOnlyWhatNoSetExplains_data();
    void replacesOnlyWhatNoSetExplains();
    void dividesKatakanaValues_data();
    void dividesKatakanaValues();
};

void tst_DicomText::replacesOnlyWhatNoSetExplains_data()
{
    QTest::addColumn<QByteArray>("characterSet");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    // Korean, KS X 1001 designated into G1 (홍길동, 洪吉洞): a byte of 0x80-0xA0 is none of its
    // characters, nor of any other set in force
    const QByteArray korean("\\ISO 2022 IR 149");
    QTest::newRow("Korean, a stray byte at the start") << korean << QByteArray("\x80\x1b$)C\xc8\xab\xb1\xe6\xb5\xbf")
                                                       << QString::fromUtf8("\ufffd\ud64d\uae38\ub3d9");
    QTest::newRow("Korean, a stray byte right after the escape")
        << korean << QByteArray("\x1b$)C\xa0\xc8\xab\xb1\xe6\xb5\xbf") << QString::fromUtf8("\ufffd\ud64d\uae38\ub3d9");
    QTest::newRow("Korean, a stray byte in the middle") << korean << QByteArray("\x1b$)C\xc8\xab\x8e\xb1\xe6\xb5\xbf")
                                                        << QString::fromUtf8("\ud64d\ufffd\uae38\ub3d9");
    QTest::newRow("Korean, a stray byte at the end") << korean << QByteArray("\x1b$)C\xc8\xab\xb1\xe6\xb5\xbf\x9b")
                                                     << QString::fromUtf8("\ud64d\uae38\ub3d9\ufffd");
    QTest::newRow("Korean, a stray byte inside a name component")
        << korean
        << QByteArray("Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\x90\xd4\xd7=\x1b$)C\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf")
        << QString::fromUtf8("Hong^Gildong=\u6d2a^\u5409\ufffd\u6d1e=\ud64d^\uae38\ub3d9");
    QTest::newRow("Korean, a first byte without its second") << korean << QByteArray("\x1b$)C\xc8\xab\xb1^\x1b$)C\xb5\xbf")
                                                             << QString::fromUtf8("\ud64d\ufffd^\ub3d9");
    // Both bytes in the set's range, but no character there: the pair is one replacement, and
    // the next character is read from its own first byte
    QTest::newRow("Korean, a character the set does not hold")
        << korean << QByteArray("\x1b$)C\xc8\xab\xc9\xa1\xb1\xe6") << QString::fromUtf8("\ud64d\ufffd\uae38");

    // Chinese, GB 2312 designated into G1 (张小东)
    QTest::newRow("Chinese in code extensions, a stray byte")
        << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 58") << QByteArray("Zhang^XiaoDong=\x1b$)A\xd5\xc5^\x1b$)A\xd0\xa1\x80\xb6\xab=")
        << QString::fromUtf8("Zhang^XiaoDong=\u5f20^\u5c0f\ufffd\u4e1c=");
    QTest::newRow("Chinese in code extensions, a character the set does not hold")
        << QByteArray("ISO 2022 IR 6\\ISO 2022 IR 58") << QByteArray("\x1b$)A\xd5\xc5\xaa\xa1\xd0\xa1")
        << QString::fromUtf8("\u5f20\ufffd\u5c0f");

    // Japanese, JIS X 0208 in G0 (山田), JIS X 0212 (丂), the katakana of JIS X 0201 in G1
    QTest::newRow("Japanese, a byte of no set in force") << QByteArray("\\ISO 2022 IR 87")
                                                         << QByteArray("Yamada\x80^\x1b$B;3\x85" "ED\x1b(B")
                                                         << QString::fromUtf8("Yamada\ufffd^\u5c71\ufffd\u7530");
    QTest::newRow("Japanese, a first byte cut by the escape") << QByteArray("\\ISO 2022 IR 87")
                                                              << QByteArray("\x1b$B;3E\x1b(B^Tarou")
                                                              << QString::fromUtf8("\u5c71\ufffd^Tarou");
    QTest::newRow("Japanese supplementary, a stray byte") << QByteArray("\\ISO 2022 IR 87\\ISO 2022 IR 159")
                                                          << QByteArray("\x1b$(D0!\x85\x1b(B \x1b$B6;It\x1b(B")
                                                          << QString::fromUtf8("\u4e02\ufffd \u80f8\u90e8");
    QTest::newRow("Japanese katakana in code extensions, a byte past the katakana")
        << QByteArray("ISO 2022 IR 13\\ISO 2022 IR 87") << QByteArray("\xd4\xcf\xe0\xc0\xde")
        << QString::fromUtf8("\uff94\uff8f\ufffd\uff80\uff9e");
    QTest::newRow("Japanese katakana, a byte past the katakana") << QByteArray("ISO_IR 13") << QByteArray("\xd4\xcf\xe0\xc0\xde")
                                                                  << QString::fromUtf8("\uff94\uff8f\ufffd\uff80\uff9e");

    // Greek: 0xAE is no character of ISO 8859-7
    QTest::newRow("Greek, a byte the set does not hold") << QByteArray("ISO_IR 126") << QByteArray("\xc4\xe9\xae\xef")
                                                         << QString::fromUtf8("\u0394\u03b9\ufffd\u03bf");
    QTest::newRow("Greek in code extensions, a byte the set does not hold")
        << QByteArray("\\ISO 2022 IR 126") << QByteArray("\x1b-F\xc4\xe9\xae\xef") << QString::fromUtf8("\u0394\u03b9\ufffd\u03bf");

    // UTF-8
    QTest::newRow("UTF-8, a stray byte") << QByteArray("ISO_IR 192") << QByteArray("M\xc3\xbcller\x80^J\xc3\xbcrgen")
                                         << QString::fromUtf8("M\u00fcller\ufffd^J\u00fcrgen");
    QTest::newRow("UTF-8, a character cut at the end") << QByteArray("ISO_IR 192") << QByteArray("Caf\xc3")
                                                        << QString::fromUtf8("Caf\ufffd");

    // GB18030 and GBK: 0x80 and 0xFF start no character of GB18030, 0xFF none of GBK
    QTest::newRow("GB18030, a stray byte") << QByteArray("GB18030") << QByteArray("\xd5\xc5\x80\xd0\xa1\xb6\xab")
                                           << QString::fromUtf8("\u5f20\ufffd\u5c0f\u4e1c");
    QTest::newRow("GB18030, a stray byte between names") << QByteArray("GB18030") << QByteArray("\xd5\xc5^\xff\xd0\xa1")
                                                         << QString::fromUtf8("\u5f20^\ufffd\u5c0f");
    QTest::newRow("GB18030, a four-byte character cut at the end") << QByteArray("GB18030") << QByteArray("\xd5\xc5^\x81\x30")
                                                                   << QString::fromUtf8("\u5f20^\ufffd");
    QTest::newRow("GBK, a stray byte") << QByteArray("GBK") << QByteArray("\xd5\xc5\xff\xd0\xa1")
                                       << QString::fromUtf8("\u5f20\ufffd\u5c0f");
}

void tst_DicomText::replacesOnlyWhatNoSetExplains()
{
    QFETCH(QByteArray, characterSet);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(DicomText::Decode(bytes.constData(), size_t(bytes.size()), OFString(characterSet.constData())), shown);
}

// Katakana of JIS X 0201 (ﾔﾏﾀﾞ, ﾀﾛｳ): its 0x5C divides values as in every set, without code
// extensions as with them
void tst_DicomText::dividesKatakanaValues_data()
{
    QTest::addColumn<QByteArray>("characterSet");
    QTest::newRow("ISO_IR 13") << QByteArray("ISO_IR 13");
    QTest::newRow("ISO 2022 IR 13") << QByteArray("ISO 2022 IR 13");
}

void tst_DicomText::dividesKatakanaValues()
{
    QFETCH(QByteArray, characterSet);
    DcmLongString element(DCM_AdmittingDiagnosesDescription);
    QVERIFY(element.putString("\xd4\xcf\xc0\xde\\\xc0\xdb\xb3").good());
    const QStringList values = DicomText::ReadValues(&element, OFString(characterSet.constData()));
    QCOMPARE(values, QStringList({QString::fromUtf8("\uff94\uff8f\uff80\uff9e"), QString::fromUtf8("\uff80\uff9b\uff73")}));
}

QTEST_MAIN(tst_DicomText)
#include "tst_DicomText.moc"
