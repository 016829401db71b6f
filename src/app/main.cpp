// Kestrane: 2D interpretation of gravity and magnetic survey profiles.

#include <QApplication>

#include "app/startup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kestrane::StartOptions options;
    options.newsAtStart = true;
    options.meshDialogAtFirstVisit = true;
    return kestrane::RunKestrane(options);
}
