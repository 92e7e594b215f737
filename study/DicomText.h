#pragma once
// Text values of a data set in the character set it names in Specific Character Set
// (0008,0005): the same bytes read as Latin-1 show "MÃ¼ller" for a UTF-8 "Müller".

// Qt
#include <QString>
#include <QStringList>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/ofstring.h>

// std
#include <array>
#include <cstddef>

class DcmElement;
class DcmItem;

namespace DicomText {

/// The Specific Character Set of `item` (a data set or a DICOMDIR record), all its values
/// joined by "\"; empty when it has none.
OFString CharacterSetOf(DcmItem* item);

/// `length` bytes of a value in `characterSet`. "ISO_IR 192" is UTF-8 and "ISO_IR 100" Latin-1;
/// code extensions (several values, or "ISO 2022" terms) and "ISO_IR 13" are followed here,
/// each set's bytes converted by the C library; other single sets are converted by the toolkit,
/// or by the C library where the toolkit refuses a defined term ("ISO_IR 203") or the text.
/// Only defined terms name a conversion. A byte that no set in force explains, or a character
/// its set does not hold, shows as one U+FFFD and the rest as written. Without a set, or when
/// a conversion is not possible (no such conversion, an escape sequence to an unknown set),
/// valid UTF-8 stays and anything else is read as Latin-1, as older files mean it.
QString Decode(const char* text, size_t length, const OFString& characterSet);
inline QString Decode(const OFString& text, const OFString& characterSet)
{
    return Decode(text.c_str(), text.length(), characterSet);
}

/// Whether the values of `element` are found in its decoded text: those of the string types
/// that hold other character sets (LO, PN, SH, UC), where a byte 0x5C inside a character of
/// two bytes (本 is 0x4B 0x5C in JIS X 0208) divides no values. Their whole field is decoded
/// for any one of them.
bool IsSplitWhenDecoded(DcmElement* element);

/// Value `position` of a text element in `characterSet`, without the padding spaces its value
/// representation allows; false when there is no such value.
bool ReadValue(DcmElement* element, unsigned long position, const OFString& characterSet, QString& value);

/// Every value of an element that IsSplitWhenDecoded, as ReadValue reads each; none for an
/// empty element or one of another type.
QStringList ReadValues(DcmElement* element, const OFString& characterSet);

/// The last name, first name, middle name, prefix and suffix of the first component group of a
/// person name value; the suffix keeps any further "^" and what follows it.
std::array<QString, 5> NameComponents(const QString& name);

} // namespace DicomText
