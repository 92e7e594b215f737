#include "platform/ReportSystemError.h"

// std
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcOrvaneError, "orvane.error")

namespace {

// The line as the category would write it, straight to standard error: what is left when the
// logging finds no memory
void WriteUnlogged(const char* line) noexcept
{
    std::fputs("orvane.error: ", stderr);
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

} // namespace

void PrepareErrorReporter()
{
    try {
        const QLoggingCategory& category = lcOrvaneError();
        const QMessageLogContext context(__FILE__, __LINE__, Q_FUNC_INFO, category.categoryName());
        qFormatLogMessage(QtWarningMsg, context, QString());
    } catch (...) {
        WriteUnlogged("from PrepareErrorReporter");
    }
}

namespace {

// The line of a report, without its category
void FormatReport(DWORD dwError, const char* pszWhere, char (&buffer)[1024]) noexcept
{
    const char* where = pszWhere ? pszWhere : "";
    const char* text = dwError != 0 ? strerrordesc_np(int(dwError)) : nullptr;
    if (text)
        std::snprintf(buffer, sizeof buffer, "%s from %s", text, where);
    else
        std::snprintf(buffer, sizeof buffer, "from %s", where);
}

} // namespace

void ReportSystemErrorUnlogged(DWORD dwError, const char* pszWhere) noexcept
{
    char buffer[1024] = {};
    FormatReport(dwError, pszWhere, buffer);
    WriteUnlogged(buffer);
}

QByteArray ReportSystemError(DWORD dwError, const char* pszWhere)
{
    char buffer[1024] = {};
    FormatReport(dwError, pszWhere, buffer);
    // Reports come from catch-all blocks, many of them for a shortage: nothing may leave here
    try {
        qCWarning(lcOrvaneError, "%s", buffer);
    } catch (...) {
        WriteUnlogged(buffer);
    }
    try {
        return QByteArray(buffer);
    } catch (...) {
        return QByteArray();
    }
}
