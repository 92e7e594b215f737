#include "study/DicomText.h"

// Qt
#include <QByteArray>

// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcspchrs.h>

// std
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <map>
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

// --- Code extensions (ISO 2022): escape sequences switch the graphic sets G0 and G1

enum class Plane
{
    G0Ascii,    // one byte, 0x00-0x7F as ASCII (JIS X 0201 Roman is read the same)
    G0Double,   // two bytes of 0x21-0x7E each
    G1Single,   // one byte of 0x80-0xFF
    G1Katakana, // one byte of 0xA1-0xDF, the katakana of JIS X 0201
    G1Double,   // two bytes of 0xA1-0xFE each
};

// A graphic set the defined terms name: the term without code extensions (if there is one),
// the term with them, the bytes after ESC that designate the set, and the C library's name
// for the bytes it is converted from. Only these names ever reach the conversion library.
struct GraphicSet
{
    const char* single;
    const char* extended;
    std::string_view escape;
    Plane plane;
    const char* encoding;
    char lead; // byte before each character in `encoding`, 0 for none
};

constexpr char kEucJp[] = "EUC-JP";

// Japanese two-byte sets and katakana are converted as EUC-JP, which holds the same sets: JIS X
// 0208 with the high bits set, JIS X 0212 the same after 0x8F, the katakana after 0x8E
const GraphicSet kGraphicSets[] = {
    {nullptr, "ISO 2022 IR 6", "(B", Plane::G0Ascii, nullptr, 0},
    {"ISO_IR 13", "ISO 2022 IR 13", "(J", Plane::G0Ascii, nullptr, 0},
    {"ISO_IR 13", "ISO 2022 IR 13", ")I", Plane::G1Katakana, kEucJp, '\x8E'},
    {nullptr, "ISO 2022 IR 87", "$B", Plane::G0Double, kEucJp, 0},
    {nullptr, "ISO 2022 IR 87", "$@", Plane::G0Double, kEucJp, 0}, // the older edition of JIS X 0208
    {nullptr, "ISO 2022 IR 159", "$(D", Plane::G0Double, kEucJp, '\x8F'},
    {"ISO_IR 100", "ISO 2022 IR 100", "-A", Plane::G1Single, "ISO-8859-1", 0},
    {"ISO_IR 101", "ISO 2022 IR 101", "-B", Plane::G1Single, "ISO-8859-2", 0},
    {"ISO_IR 109", "ISO 2022 IR 109", "-C", Plane::G1Single, "ISO-8859-3", 0},
    {"ISO_IR 110", "ISO 2022 IR 110", "-D", Plane::G1Single, "ISO-8859-4", 0},
    {"ISO_IR 144", "ISO 2022 IR 144", "-L", Plane::G1Single, "ISO-8859-5", 0},
    {"ISO_IR 127", "ISO 2022 IR 127", "-G", Plane::G1Single, "ISO-8859-6", 0},
    {"ISO_IR 126", "ISO 2022 IR 126", "-F", Plane::G1Single, "ISO-8859-7", 0},
    {"ISO_IR 138", "ISO 2022 IR 138", "-H", Plane::G1Single, "ISO-8859-8", 0},
    {"ISO_IR 148", "ISO 2022 IR 148", "-M", Plane::G1Single, "ISO-8859-9", 0},
    {"ISO_IR 203", "ISO 2022 IR 203", "-b", Plane::G1Single, "ISO-8859-15", 0},
    {"ISO_IR 166", "ISO 2022 IR 166", "-T", Plane::G1Single, "TIS-620", 0},
    {nullptr, "ISO 2022 IR 149", "$)C", Plane::G1Double, "EUC-KR", 0},
    {nullptr, "ISO 2022 IR 58", "$)A", Plane::G1Double, "GB2312", 0},
};

bool IsG0(Plane plane)
{
    return plane == Plane::G0Ascii || plane == Plane::G0Double;
}

// The term that names `set` with or without code extensions; null when there is none
const char* TermOf(const GraphicSet& set, bool extended)
{
    return extended ? set.extended : set.single;
}

bool IsDefinedTerm(const std::string& value, bool extended)
{
    for (const GraphicSet& set : kGraphicSets)
        if (TermOf(set, extended) && value == TermOf(set, extended))
            return true;
    return false;
}

// The sets designated when a text starts and after each control character: those of value 1
struct Designations
{
    const GraphicSet* g0 = &kGraphicSets[0];
    const GraphicSet* g1 = nullptr;
};

Designations InitialOf(const std::string& term, bool extended)
{
    Designations initial;
    if (term.empty())
        return initial;
    for (const GraphicSet& set : kGraphicSets) {
        if (!TermOf(set, extended) || term != TermOf(set, extended))
            continue;
        // A two-byte set of G0 is never in force before its escape sequence
        if (set.plane == Plane::G0Ascii)
            initial.g0 = &set;
        else if (!IsG0(set.plane))
            initial.g1 = &set;
    }
    return initial;
}

// The code extensions a Specific Character Set names: its first value's sets, or nothing when
// the set uses no code extensions or names a term that is not defined
std::optional<Designations> CodeExtensionsOf(const std::vector<std::string>& values)
{
    bool extended = values.size() > 1;
    for (const std::string& v : values)
        extended = extended || v.compare(0, 8, "ISO 2022") == 0;
    if (!extended)
        return std::nullopt;
    for (size_t i = 0; i < values.size(); ++i) {
        // Value 1 may be empty: the default repertoire
        if (!(i == 0 && values[i].empty()) && !IsDefinedTerm(values[i], true))
            return std::nullopt;
    }
    return InitialOf(values.front(), true);
}

// Conversions of the C library this thread opened, kept for the thread's life
class Converters
{
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters()
    {
        for (const auto& [name, converter] : m_open)
            if (converter != Failed())
                iconv_close(converter);
    }

    /// `bytes` in `encoding` as text, each character the library can't convert shown as one
    /// U+FFFD and the rest converted; nothing when the library has no such conversion. The
    /// characters start at the offsets `starts` lists in order, or anywhere when it is empty:
    /// then a byte that starts no character is replaced alone, and a character cut at the end
    /// as one.
    std::optional<QString> Convert(const char* encoding, std::string& bytes, const std::vector<size_t>& starts = {})
    {
        auto found = m_open.find(encoding);
        if (found == m_open.end())
            found = m_open.emplace(encoding, iconv_open("UTF-8", encoding)).first;
        const iconv_t converter = found->second;
        if (converter == Failed())
            return std::nullopt;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // Every character these sets hold takes at most four bytes of UTF-8 from one byte, and
        // a replacement three from at least one
        std::string utf8(bytes.size() * 4 + 4, '\0');
        char* in = bytes.data();
        size_t inLeft = bytes.size();
        char* out = utf8.data();
        size_t outLeft = utf8.size();
        size_t nextStart = 0;
        while (inLeft > 0) {
            if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                return std::nullopt;
            // The character at `in` is none of the set's: it is replaced, and the conversion
            // goes on with the next character
            const auto at = static_cast<size_t>(in - bytes.data());
            size_t next = errno == EINVAL ? bytes.size() : at + 1;
            if (!starts.empty()) {
                while (nextStart < starts.size() && starts[nextStart] <= at)
                    ++nextStart;
                next = nextStart < starts.size() ? starts[nextStart] : bytes.size();
            }
            if (outLeft < sizeof kReplacement - 1)
                return std::nullopt;
            std::memcpy(out, kReplacement, sizeof kReplacement - 1);
            out += sizeof kReplacement - 1;
            outLeft -= sizeof kReplacement - 1;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            in = bytes.data() + next;
            inLeft = bytes.size() - next;
        }
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size() - outLeft));
    }

private:
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
    static iconv_t Failed() { return reinterpret_cast<iconv_t>(-1); }

    std::map<std::string, iconv_t, std::less<>> m_open;
};

thread_local Converters threadConverters;

// `text` with its escape sequences followed from `initial`; a byte that no set in force
// explains, or a character its set does not hold, shows as one U+FFFD. Nothing for an escape
// sequence that designates no set known here (what follows it can't be read), or when the C
// library lacks a conversion.
std::optional<QString> DecodedWithCodeExtensions(const char* text, size_t length, const Designations& initial)
{
    Designations in = initial;
    QString decoded;
    // Bytes of one conversion are gathered and converted together; ASCII goes with any of them.
    // Where each character starts in them, so that one the set lacks is replaced alone
    std::string run;
    std::vector<size_t> starts;
    const char* runEncoding = nullptr;
    const auto flush = [&]() {
        if (run.empty())
            return true;
        if (!runEncoding) {
            decoded += QString::fromLatin1(run.data(), qsizetype(run.size()));
        } else {
            const std::optional<QString> part = threadConverters.Convert(runEncoding, run, starts);
            if (!part)
                return false;
            decoded += *part;
        }
        run.clear();
        starts.clear();
        runEncoding = nullptr;
        return true;
    };
    const auto append = [&](const GraphicSet& set, std::initializer_list<unsigned char> bytes) {
        if (runEncoding && std::strcmp(runEncoding, set.encoding) != 0 && !flush())
            return false;
        runEncoding = set.encoding;
        starts.push_back(run.size());
        if (set.lead)
            run += set.lead;
        for (const unsigned char b : bytes)
            run += static_cast<char>(b);
        return true;
    };
    // One byte that no set in force explains
    const auto replace = [&]() {
        if (!flush())
            return false;
        decoded += QChar(QChar::ReplacementCharacter);
        return true;
    };

    for (size_t i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            const std::string_view rest(text + i + 1, length - i - 1);
            const GraphicSet* designated = nullptr;
            for (const GraphicSet& set : kGraphicSets)
                if (rest.substr(0, set.escape.size()) == set.escape)
                    designated = &set;
            if (!designated)
                return std::nullopt;
            (IsG0(designated->plane) ? in.g0 : in.g1) = designated;
            i += 1 + designated->escape.size();
            continue;
        }
        if (in.g0->plane == Plane::G0Double && c >= 0x21 && c <= 0x7E) {
            // A first byte without a second of the set is replaced alone; its next byte is read
            // for itself
            const unsigned char c2 = i + 1 < length ? static_cast<unsigned char>(text[i + 1]) : 0;
            const bool pair = c2 >= 0x21 && c2 <= 0x7E;
            if (!(pair ? append(*in.g0, {static_cast<unsigned char>(c | 0x80), static_cast<unsigned char>(c2 | 0x80)}) : replace()))
                return std::nullopt;
            i += pair ? 2 : 1;
            continue;
        }
        if (c < 0x80) {
            // A space is one in every set; a control character ends a line, and the text is
            // back in the sets of value 1 there
            if (c < 0x20)
                in = initial;
            starts.push_back(run.size());
            run += static_cast<char>(c);
            ++i;
            continue;
        }
        // A byte of G1: what its set takes, or one byte no set explains
        const unsigned char c2 = i + 1 < length ? static_cast<unsigned char>(text[i + 1]) : 0;
        const Plane plane = in.g1 ? in.g1->plane : Plane::G0Ascii;
        bool ok = false;
        if (plane == Plane::G1Single || (plane == Plane::G1Katakana && c >= 0xA1 && c <= 0xDF)) {
            ok = append(*in.g1, {c});
            i += 1;
        } else if (plane == Plane::G1Double && c >= 0xA1 && c <= 0xFE && c2 >= 0xA1 && c2 <= 0xFE) {
            ok = append(*in.g1, {c, c2});
            i += 2;
        } else {
            ok = replace();
            i += 1;
        }
        if (!ok)
            return std::nullopt;
    }
    if (!flush())
        return std::nullopt;
    return decoded;
}

// --- Values

// The string types whose values may hold characters of other sets than ASCII, in any number
bool IsMultiValuedCharacterString(DcmEVR vr)
{
    return vr == EVR_LO || vr == EVR_PN || vr == EVR_SH || vr == EVR_UC;
}

// The toolkit drops leading spaces of these too; a person name and UC keep them
bool DropsLeadingSpaces(DcmEVR vr)
{
    return vr == EVR_LO || vr == EVR_SH;
}

QString WithoutPadding(QString value, DcmEVR vr)
{
    qsizetype end = value.size();
    while (end > 0 && value[end - 1] == QLatin1Char(' '))
        --end;
    qsizetype begin = 0;
    if (DropsLeadingSpaces(vr))
        while (begin < end && value[begin] == QLatin1Char(' '))
            ++begin;
    return value.mid(begin, end - begin);
}

// The values of a character string element, from its whole field decoded
QStringList DecodedValues(DcmElement* element, const OFString& characterSet)
{
    OFString field;
    if (element->getOFStringArray(field, OFFalse).bad() || field.empty())
        return {};
    QStringList values = Decode(field, characterSet).split(QLatin1Char('\\'));
    for (QString& value : values)
        value = WithoutPadding(value, element->ident());
    return values;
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
    const std::vector<std::string> values = ValuesOf(set);
    // Code extensions are followed here, whatever conversion library the toolkit was built
    // with: the toolkit is not asked, so it reports nothing about sets it can't convert
    if (const std::optional<Designations> extensions = CodeExtensionsOf(values)) {
        if (const std::optional<QString> decoded = DecodedWithCodeExtensions(text, length, *extensions))
            return *decoded;
        return Guessed(text, length);
    }
    const bool single = values.size() == 1;
    // JIS X 0201 is read here as with code extensions: the toolkit converts it as Shift_JIS,
    // which reads the value delimiter 0x5C as a yen sign, so that it divides no values, and
    // makes kanji of bytes outside the set
    if (single && values.front() == "ISO_IR 13") {
        if (const std::optional<QString> decoded = DecodedWithCodeExtensions(text, length, InitialOf(values.front(), false)))
            return *decoded;
        return Guessed(text, length);
    }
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
    // A defined term the toolkit refuses ("ISO_IR 203" in the toolkit here), and a text with a
    // byte the set does not hold, which the toolkit refuses whole, are converted by the C
    // library where it knows the set: only what the set lacks is replaced
    if (single && IsDefinedTerm(values.front(), false)) {
        if (const std::optional<QString> decoded = DecodedWithCodeExtensions(text, length, InitialOf(values.front(), false)))
            return *decoded;
    } else if (single) {
        for (const char* encoding : {"GB18030", "GBK"}) {
            if (values.front() != encoding)
                continue;
            std::string bytes(text, length);
            if (const std::optional<QString> decoded = threadConverters.Convert(encoding, bytes))
                return *decoded;
        }
    }
    return Guessed(text, length);
}

bool IsSplitWhenDecoded(DcmElement* element)
{
    return element && IsMultiValuedCharacterString(element->ident());
}

bool ReadValue(DcmElement* element, unsigned long position, const OFString& characterSet, QString& value)
{
    if (!element)
        return false;
    if (IsSplitWhenDecoded(element)) {
        const QStringList values = DecodedValues(element, characterSet);
        if (position >= static_cast<unsigned long>(values.size()))
            return false;
        value = values[qsizetype(position)];
        return true;
    }
    OFString text;
    if (element->getOFString(text, position, OFTrue).bad())
        return false;
    value = Decode(text, characterSet);
    return true;
}

QStringList ReadValues(DcmElement* element, const OFString& characterSet)
{
    return IsSplitWhenDecoded(element) ? DecodedValues(element, characterSet) : QStringList();
}

std::array<QString, 5> NameComponents(const QString& name)
{
    std::array<QString, 5> parts;
    const QString group = name.left(name.indexOf(QLatin1Char('=')));
    qsizetype start = 0;
    for (size_t i = 0; i < parts.size() && start <= group.size(); ++i) {
        const qsizetype end = i + 1 < parts.size() ? group.indexOf(QLatin1Char('^'), start) : -1;
        parts[i] = group.mid(start, end < 0 ? -1 : end - start);
        if (end < 0)
            break;
        start = end + 1;
    }
    return parts;
}

} // namespace DicomText
