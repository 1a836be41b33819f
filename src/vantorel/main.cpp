// The program: runs the application object; its result is the exit code.
#include "vantorel/app/cvantorelapp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    CVantorelApp app;
    return app.Run(QCoreApplication::arguments().mid(1));
}
