// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"

#include "errornumbers.h"

namespace fern {

QString errorDescription(int number) { return QString::fromLatin1(classicErrorDescription(number)); }

int errorNumberFromErrno(int e) { return classicErrorFromErrno(e); }

AppError errorFromErrno(int e) { return AppError(errorNumberFromErrno(e)); }

AppError errorFromStd(const std::error_code& code)
{
    // Codes from the generic or system category carry errno values, so they go through the classic
    // errno mapping.
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return errorFromErrno(code.value());
    // A value from any other category is not an errno value and is not mapped; it always reports
    // the general path/file access number.
    return AppError(err::PathFileAccess);
}

QString standardErrorText(const AppError& e)
{
    return QStringLiteral("An Error has occurred.\rNumber :%1\rDescription: %2").arg(e.number()).arg(e.description());
}

}  // namespace fern
