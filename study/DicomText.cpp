#include "study/DicomText.h"

// Qt
#include <QByteArray>

// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcspchrs.h>

// std
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// POSIX
#include <iconv.h>

namespace DicomText {

namespace {

bool IsAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

QString Guessed(const char* text, size_t length)
{
    // Plain ASCII reads the same in UTF-8 and Latin-1
    if (IsAscii(text, length))
        return QString::fromLatin1(text, qsizetype(length));
    const QByteArray bytes(text, qsizetype(length));
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
}

// The values of a Specific Character Set, padding removed
std::vector<std::string> ValuesOf(const OFString& set)
{
    std::vector<std::string> values;
    std::string value;
    for (size_t i = 0; i <= set.length(); ++i) {
        if (i == set.length() || set[i] == '\\') {
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            values.push_back(value);
            value.clear();
        } else {
            value += set[i];
        }
    }
    return values;
}

// Japanese texts with code extensions: "ISO 2022 IR 87" (JIS X 0208) and "ISO 2022 IR 159"
// (JIS X 0212) switched in by escape sequences over ASCII or "ISO 2022 IR 13" (JIS X 0201,
// its katakana in the upper half). The toolkit converts them only where its conversion
// library knows their names, which the C library's does not
bool IsJapaneseWithExtensions(const OFString& set)
{
    const std::vector<std::string> values = ValuesOf(set);
    if (values.size() < 2)
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        const bool single = v.empty() || v == "ISO 2022 IR 6" || v == "ISO 2022 IR 13";
        const bool multi = v == "ISO 2022 IR 87" || v == "ISO 2022 IR 159";
        if (i == 0 ? !single : !(single || multi))
            return false;
    }
    return true;
}

// `text` in the Japanese code extensions as EUC-JP, which holds the same sets: JIS X 0208 as
// two bytes with their high bits set, JIS X 0212 the same after 0x8F, the katakana of JIS X
// 0201 after 0x8E. False for an escape sequence or a byte no set of these explains.
bool ToEucJp(const char* text, size_t length, bool katakanaInUpperHalf, std::string& euc)
{
    enum class G0 { Ascii, Jis0208, Jis0212 } g0 = G0::Ascii;
    euc.clear();
    euc.reserve(length + 8);
    for (size_t i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            const std::string_view rest(text + i + 1, length - i - 1);
            if (rest.substr(0, 2) == "(B" || rest.substr(0, 2) == "(J") {
                g0 = G0::Ascii;
                i += 3;
            } else if (rest.substr(0, 2) == "$B" || rest.substr(0, 2) == "$@") {
                g0 = G0::Jis0208;
                i += 3;
            } else if (rest.substr(0, 3) == "$(D") {
                g0 = G0::Jis0212;
                i += 4;
            } else if (rest.substr(0, 2) == ")I") {
                katakanaInUpperHalf = true;
                i += 3;
            } else {
                return false;
            }
            continue;
        }
        if (g0 != G0::Ascii && c >= 0x21 && c <= 0x7E) {
            if (i + 1 >= length)
                return false;
            const auto c2 = static_cast<unsigned char>(text[i + 1]);
            if (c2 < 0x21 || c2 > 0x7E)
                return false;
            if (g0 == G0::Jis0212)
                euc += '\x8F';
            euc += static_cast<char>(c | 0x80);
            euc += static_cast<char>(c2 | 0x80);
            i += 2;
            continue;
        }
        // A space is one in every set; a control character ends a line, and the text is back
        // in its first set there
        if (c < 0x80) {
            if (c < 0x20)
                g0 = G0::Ascii;
            euc += static_cast<char>(c);
        } else if (katakanaInUpperHalf && c >= 0xA1 && c <= 0xDF) {
            euc += '\x8E';
            euc += static_cast<char>(c);
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

// Japanese code extensions decoded without the toolkit; nothing when they don't decode
std::optional<QString> DecodedJapanese(const char* text, size_t length, const OFString& set)
{
    const bool katakana = ValuesOf(set).front() == "ISO 2022 IR 13";
    std::string euc;
    if (!ToEucJp(text, length, katakana, euc))
        return std::nullopt;
    const iconv_t converter = iconv_open("UTF-8", "EUC-JP");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string utf8(euc.size() * 2 + 4, '\0');
    char* in = euc.data();
    size_t inLeft = euc.size();
    char* out = utf8.data();
    size_t outLeft = utf8.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size() - outLeft));
}

} // namespace

OFString CharacterSetOf(DcmItem* item)
{
    OFString set;
    if (item)
        item->findAndGetOFStringArray(DCM_SpecificCharacterSet, set, OFFalse);
    return set;
}

QString Decode(const char* text, size_t length, const OFString& characterSet)
{
    if (!text || length == 0)
        return QString();
    // Trailing and leading spaces are padding, and "ISO_IR 6" is the default repertoire
    OFString set = characterSet;
    while (!set.empty() && set[set.length() - 1] == ' ')
        set.erase(set.length() - 1);
    while (!set.empty() && set[0] == ' ')
        set.erase(0, 1);
    if (set.empty() || set == "ISO_IR 6")
        return Guessed(text, length);
    if (set == "ISO_IR 192")
        return QString::fromUtf8(text, qsizetype(length));
    if (set == "ISO_IR 100")
        return QString::fromLatin1(text, qsizetype(length));
    // The converter of the last set this thread used is kept: a DICOMDIR's records and an
    // image's texts name one set many times over
    thread_local OFString convertedSet;
    thread_local std::unique_ptr<DcmSpecificCharacterSet> converter;
    thread_local bool usable = false;
    if (!converter || convertedSet != set) {
        converter = std::make_unique<DcmSpecificCharacterSet>();
        convertedSet = set;
        usable = converter->selectCharacterSet(set).good();
    }
    OFString converted;
    if (usable && converter->convertString(text, length, converted).good())
        return QString::fromUtf8(converted.c_str(), qsizetype(converted.length()));
    if (IsJapaneseWithExtensions(set)) {
        if (const std::optional<QString> japanese = DecodedJapanese(text, length, set))
            return *japanese;
    }
    return Guessed(text, length);
}

} // namespace DicomText
