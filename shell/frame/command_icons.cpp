/*
 * Turns a command id into a toolbar icon: the id is looked up in a name table, the name becomes a
 * resource path, and the SVG there is drawn into pixmaps of several sizes. ID_FILE_PRINT, for
 * example, gives ":/icons/print.svg". Nothing is cached, so each call for a known id renders
 * again.
 */
#include "shell/frame/command_icons.h"

#include "view/commands/command_ids.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <utility>

// The resources live in a static library: register them once by hand.
static void initResources() {
    // The macro may not be used inside a namespace, so this helper stands outside the unnamed one
    // below.
    Q_INIT_RESOURCE(luminaris);
}

namespace {

// The size is written out: a row added without raising 34 does not compile, and a row removed
// without lowering it leaves an entry with a null name.
constexpr std::array<std::pair<unsigned, const char *>, 34> kIconNames{{
    {ID_FILE_OPEN_DOCUMENT, "open"},
    {ID_MODE_FIELD, "field_mode"},
    {ID_MODE_INPUT, "input_mode"},
    {ID_FILE_PRINT_PREVIEW, "preview"},
    {ID_FILE_PRINT, "print"},
    {ID_FILE_SAVE_DOCUMENT, "save"},
    {ID_FIELD_ENLARGE, "field_grow"},
    {ID_FIELD_SHRINK, "field_shrink"},
    {ID_FIELD_ALIGN_TOP, "align_top"},
    {ID_FIELD_ALIGN_BOTTOM, "align_bottom"},
    {ID_FIELD_ALIGN_LEFT, "align_left"},
    {ID_FIELD_ALIGN_RIGHT, "align_right"},
    {ID_FIELD_SAME_HEIGHT, "same_height"},
    {ID_FIELD_SAME_WIDTH, "same_width"},
    {ID_FIELD_FIX_ERRORS, "fix_errors"},
    {ID_TOOL_SCROLL, "scroll"},
    {ID_TOOL_ZOOM, "zoom"},
    {ID_VIEW_FIT_WINDOW, "fit"},
    {ID_IMAGE_ERASE, "erase"},
    {ID_IMAGE_DENOISE, "denoise"},
    {ID_UNDO_BUTTON, "undo"},
    {ID_RECORD_FIRST, "first"},
    {ID_RECORD_PREV, "prev"},
    {ID_RECORD_NEXT, "next"},
    {ID_RECORD_LAST, "last"},
    {ID_RECORD_NEW, "record_new"},
    {ID_RECORD_DUPLICATE, "record_dup"},
    {ID_RECORD_DELETE, "record_delete"},
    {ID_FORMAT_BOLD, "bold"},
    {ID_FORMAT_ITALIC, "italic"},
    {ID_FORMAT_COLOR, "color"},
    {ID_FONT_GROW, "font_grow"},
    {ID_FONT_SHRINK, "font_shrink"},
    {ID_FONT_AUTOFIT, "font_autofit"},
}};

// Rendered at a few sizes so the icon stays sharp on every toolbar.
QIcon renderSvg(const QString &path) {
    initResources();
    QSvgRenderer renderer(path);
    // A missing or unreadable resource gives a null icon instead of blank pixmaps.
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        // A new pixmap has undefined content, so it is cleared before the drawing goes on top.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QString CommandIconPath(unsigned id) {
    for (const auto &[cmd, name] : kIconNames)
        if (cmd == id)
            return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
    return {};
}

QIcon CommandIcon(unsigned id) {
    QString path = CommandIconPath(id);
    return path.isEmpty() ? QIcon() : renderSvg(path);
}

QIcon ProgramIcon() {
    return renderSvg(QStringLiteral(":/luminaris.svg"));
}
