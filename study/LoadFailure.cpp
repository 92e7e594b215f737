/*
 * Builds the texts a pane shows in place of a picture. The out-of-memory text is widened to UTF-16
 * at compile time, so it can be handed out without allocating. A refused transfer syntax is looked
 * up first in a short table of UIDs, then named through the toolkit's transfer syntax dictionary,
 * and last by the UID itself.
 */
#include "study/LoadFailure.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

// std
#include <array>
#include <cstddef>
#include <cstring>

namespace {

// A text of the ASCII characters as UTF-16, made by the compiler
template <std::size_t N>
constexpr std::array<char16_t, N> Utf16(const char (&text)[N])
{
    // N counts the terminating NUL, so the copy ends in a zero char16_t as well.
    std::array<char16_t, N> wide{};
    for (std::size_t i = 0; i < N; ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text[i]));
    return wide;
}

// Sized from the char array with its NUL included; constexpr, so the characters sit in static
// storage and nothing is built at run time.
constexpr std::array<char16_t, sizeof LoadFailure::kNotEnoughMemory> kNotEnoughMemory16 = Utf16(LoadFailure::kNotEnoughMemory);

} // namespace

namespace LoadFailure {

// The length leaves out the trailing NUL. The returned string keeps pointing at
// kNotEnoughMemory16, which lives as long as the program.
QString NotEnoughMemory() noexcept
{
    // A string over static characters: nothing is allocated, nothing is copied
    return QString::fromRawData(reinterpret_cast<const QChar*>(kNotEnoughMemory16.data()),
                                qsizetype(kNotEnoughMemory16.size() - 1));
}

QString RefusedTransferSyntax(const char* uid)
{
    // A null UID is compared as the empty string, so it matches no row and DcmXfer is given "" as
    // well.
    const char* id = uid ? uid : "";
    // Several UIDs share one text: four JPEG 2000 syntaxes, two JPEG-LS syntaxes and one for
    // processes 3 and 5.
    static const struct { const char* uid; const char* text; } known[] = {
        {"1.2.840.10008.1.2.4.52", kJpegProcess35},
        {"1.2.840.10008.1.2.4.80", kJpegLs},
        {"1.2.840.10008.1.2.4.81", kJpegLs},
        {"1.2.840.10008.1.2.4.90", kJpeg2000},
        {"1.2.840.10008.1.2.4.91", kJpeg2000},
        {"1.2.840.10008.1.2.4.92", kJpeg2000},
        {"1.2.840.10008.1.2.4.93", kJpeg2000},
    };
    for (const auto& row : known)
        if (std::strcmp(id, row.uid) == 0)
            return QString::fromLatin1(row.text);
    // For any other UID the toolkit's name is used; a UID it does not know (EXS_Unknown) shows as
    // itself, e.g. "1.2.3 images are not shown".
    const DcmXfer xfer(id);
    const QString name = xfer.getXfer() != EXS_Unknown ? QString::fromLatin1(xfer.getXferName()) : QString::fromLatin1(id);
    return QStringLiteral("%1 images are not shown").arg(name);
}

} // namespace LoadFailure
