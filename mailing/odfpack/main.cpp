// quillon-odfpack <flat.fodt> <package.ott>: makes a shipped template from its readable
// flat-XML source at build time.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "mailing/odfflat.h"

// Exits with 2 on a wrong argument count and 1 when the source cannot be read or packed; every
// message starts with the source path, even one about writing the package.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: quillon-odfpack <flat.fodt> <package.ott>\n");
        return 2;
    }
    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments.at(1)), qPrintable(source.errorString()));
        return 1;
    }
    QString error;
    if (!PackFlatOdf(source.readAll(), arguments.at(2), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments.at(1)), qPrintable(error));
        return 1;
    }
    return 0;
}
