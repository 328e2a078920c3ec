// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One error type for every failure the windows report: the classic error number
// with a plain-English description, so that every error box reads the same.

#include "errornumbers.h"

#include <QString>
#include <exception>
#include <system_error>

namespace fern {


QString errorDescription(int number);

class AppError : public std::exception {
public:
    explicit AppError(int number) : number_(number), description_(errorDescription(number)) {}
    AppError(int number, QString description) : number_(number), description_(std::move(description)) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return "fernscope error"; }

private:
    int number_;
    QString description_;
};

// errno and std::filesystem failures land on the classic numbers here, and only here.
int errorNumberFromErrno(int errnoValue);
AppError errorFromErrno(int errnoValue);
AppError errorFromStd(const std::error_code& code);

// "An Error has occurred." CR "Number :" n CR "Description: " d (CR is a single carriage return).
QString standardErrorText(const AppError& e);

}  // namespace fern
