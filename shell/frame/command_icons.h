#pragma once
// The program's own toolbar images and its program icon (SVG resources).
#include <QIcon>

// The image of a toolbar command, or a null icon when it has none.
QIcon CommandIcon(unsigned id);
// The resource path of a command's image, or empty.
QString CommandIconPath(unsigned id);
QIcon ProgramIcon();
