#pragma once
// The command-line tool: code, widget, render, svg and upgrade for .vtn files.
#include <QStringList>
#include <QTextStream>

namespace vtn::cli {

enum ExitCode { kOk = 0, kFailed = 1, kUnreadable = 2, kUsage = 64, kCannotWrite = 73 };

// Runs one command line (without the program name); text goes to out and err.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace vtn::cli
