#include <QCoreApplication>
#include <cstdio>

#include "cli.h"

int main(int argc, char** argv) {
    // A core application is enough: rendering goes to an image, never to a screen.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const int code = vtn::cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
