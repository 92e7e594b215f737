#pragma once
// The one error reporter every catch-all block calls.
//
// Convention: a handler's protected region ends in
//     catch (...) { ReportSystemError(GetLastError(), "CClass::Method"); }
// and execution goes on behind it; nothing is rolled back and no exception leaves a handler,
// a slot or a thread body.

// Qt
#include <QLoggingCategory>

// Orvane
#include "platform/LastError.h"
#include "platform/WinTypes.h"

Q_DECLARE_LOGGING_CATEGORY(lcOrvaneError)

/// Formats "%s from %s" with the system's text for `dwError` (strerrordesc_np) and `pszWhere`,
/// at most 1023 characters, and writes the line to standard error under the "orvane.error"
/// category. With a code of 0, or one without a system text, the line is "from <where>".
/// Returns the line written. Thread safe.
QByteArray ReportSystemError(DWORD dwError, const char* pszWhere);

/// The same line written straight to standard error, without Qt's logging, which needs memory
/// and, finding none the first time, may leave a lock of its own taken for good. Thread safe.
void ReportSystemErrorUnlogged(DWORD dwError, const char* pszWhere) noexcept;

/// Makes what a report needs on its first use (the logging category and the message format)
/// while there is memory for it, so that a report with no memory left neither ends the program
/// nor hangs: the reports fall back to a plain write then. Called once by main(), after the
/// application object. UI thread.
void PrepareErrorReporter();
