#include <QApplication>

#include "gui/program.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zevo::Program program;
    // Ends the process when MainWindow closes; workers are never joined.
    zevo::RunProgram(program);
}
