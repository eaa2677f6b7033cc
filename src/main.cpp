#include <QApplication>

#include "gui/media_environment.h"
#include "gui/program.h"

int main(int argc, char** argv)
{
    // While the process has one thread: the environment must not change once threads run.
    zevo::PreferCurlHttpSource();
    QApplication app(argc, argv);
    zevo::Program program;
    // Ends the process when MainWindow closes; workers are never joined.
    zevo::RunProgram(program);
}
