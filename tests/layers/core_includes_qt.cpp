// A core file including Qt: must not compile.
#include <QWidget>
