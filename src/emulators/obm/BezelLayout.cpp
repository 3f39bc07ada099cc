/*
 * Turns a bezel's JSON text into a BezelTable and its rectangles into whole pixels.
 * loadBezelTable() reads the file and hands its bytes to parseBezelTable(), which checks each part
 * as it reads it. The first flaw goes to malformed(), which raises an error, so a caller gets a
 * complete table or none. The unit is read before the frame because gaps are accepted in pixels
 * only.
 */
#include "emulators/obm/BezelLayout.h"

#include "frame/core/QmError.h"
#include "frame/widgets/Twips.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qm::obm {

namespace {

// Does not return, so the code after a failed check can rely on the value being good.
[[noreturn]] void malformed(const QString& what) {
    raiseError(err::InvalidCall, QStringLiteral("Bezel table: ") + what, QStringLiteral("parseBezelTable"));
}

double number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key gives an undefined value, which is not a double, and so is reported like a
    // wrong type.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) malformed(QStringLiteral("no number \"%1\"").arg(QLatin1String(key)));
    return v.toDouble();
}

QRectF rectOf(const QJsonValue& v, const QString& what) {
    // Anything but an array, a missing value included, becomes an empty array and fails the size
    // check.
    const QJsonArray a = v.toArray();
    if (a.size() != 4) malformed(what + QStringLiteral(" needs four numbers"));
    for (const QJsonValue& n : a)
        if (!n.isDouble()) malformed(what + QStringLiteral(" needs four numbers"));
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

QColor colourOf(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (a.size() != 3) malformed(QStringLiteral("a fill needs red, green and blue"));
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // toInt(-1) gives -1 for text and for fractions such as 12.5, so the range check below
        // rejects these as well.
        const int value = a[i].toInt(-1);
        if (value < 0 || value > 255) malformed(QStringLiteral("a colour component lies outside 0-255"));
        c[i] = value;
    }
    return QColor(c[0], c[1], c[2]);
}

struct ControlName {
    const char* name;
    BezelControl control;
    int count;  // valid indexes 0..count-1
};
// The names a table may use. The count guards the index: "led" takes 0 to 2, while "knob" takes
// only 0.
constexpr ControlName kControls[] = {
    {"button", BezelControl::Button, kButtonCount}, {"volume", BezelControl::Volume, 2},
    {"knobTurn", BezelControl::KnobTurn, 2},        {"volumeControl", BezelControl::VolumeControl, 1},
    {"knob", BezelControl::Knob, 1},                {"onLed", BezelControl::OnLed, 1},
    {"led", BezelControl::Led, 3},                  {"line", BezelControl::Line, 1},
    {"label", BezelControl::Label, 1},              {"rect", BezelControl::Rect, kMaxRects},
};

double pixels(double value, bool twips, Qt::Orientation o) { return twips ? value / twipsPerPixel(o) : value; }

}  // namespace

BezelTable parseBezelTable(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) malformed(QStringLiteral("not a JSON object"));
    const QJsonObject root = doc.object();
    BezelTable table;
    table.model = root.value(QStringLiteral("model")).toString();
    const QString unit = root.value(QStringLiteral("unit")).toString();
    if (unit != QStringLiteral("px") && unit != QStringLiteral("twips")) malformed(QStringLiteral("unit must be px or twips"));
    table.twips = unit == QStringLiteral("twips");

    const QJsonObject frame = root.value(QStringLiteral("frame")).toObject();
    // Gaps win over rectangles: when they are given, "rect" and "lcd" are not read, and the
    // table's frame and lcd stay empty. Without gaps both rectangles are required.
    if (frame.contains(QStringLiteral("gaps"))) {
        const QJsonArray g = frame.value(QStringLiteral("gaps")).toArray();
        if (g.size() != 4 || table.twips) malformed(QStringLiteral("gaps are four whole pixels"));
        int v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = g[i].toInt(-1);
            if (v[i] < 0 || v[i] > 2000) malformed(QStringLiteral("a gap lies outside 0-2000"));
        }
        // The array's order is left, right, top, bottom, as in FrameGaps.
        table.gaps = FrameGaps{v[0], v[1], v[2], v[3]};
    } else {
        table.frame = rectOf(frame.value(QStringLiteral("rect")), QStringLiteral("the frame"));
        table.lcd = rectOf(root.value(QStringLiteral("lcd")), QStringLiteral("the LCD"));
    }
    if (frame.contains(QStringLiteral("fill"))) table.frameFill = colourOf(frame.value(QStringLiteral("fill")));

    // A table without "items" is accepted and has no controls. The array's order is kept, since it
    // is the drawing order.
    for (const QJsonValue& v : root.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("control")).toString();
        const ControlName* kind = nullptr;
        for (const ControlName& c : kControls)
            if (name == QLatin1String(c.name)) kind = &c;
        if (!kind) malformed(QStringLiteral("unknown control \"%1\"").arg(name));
        BezelItem item;
        item.control = kind->control;
        // A missing index means 0, which suits the controls that exist once.
        item.index = o.value(QStringLiteral("index")).toInt(0);
        if (item.index < 0 || item.index >= kind->count)
            malformed(QStringLiteral("%1 %2 does not exist").arg(name).arg(item.index));
        item.rect = QRectF(number(o, "x"), number(o, "y"), number(o, "w"), number(o, "h"));
        if (item.rect.width() < 0 || item.rect.height() < 0) malformed(QStringLiteral("a negative size"));
        // Set only when the key is present, so an empty caption in the table stays distinct from
        // none at all.
        if (o.contains(QStringLiteral("caption"))) item.caption = o.value(QStringLiteral("caption")).toString();
        if (o.contains(QStringLiteral("fill"))) item.fill = colourOf(o.value(QStringLiteral("fill")));
        table.items.push_back(item);
    }
    return table;
}

BezelTable loadBezelTable(const QString& path) {
    QFile file(path);
    // A file that exists but cannot be opened raises the same error as a missing one.
    if (!file.open(QIODevice::ReadOnly)) raiseError(err::FileNotFound, {}, QStringLiteral("loadBezelTable"));
    return parseBezelTable(file.readAll());
}

// Place and size are each converted and then rounded to the nearest pixel, halves away from zero.
// At 15 twips a pixel, 370 twips are 24.67 and become 25; values already in pixels are only
// rounded.
QRect toPixels(const QRectF& rect, bool twips) {
    const double x = pixels(rect.x(), twips, Qt::Horizontal), y = pixels(rect.y(), twips, Qt::Vertical);
    const double w = pixels(rect.width(), twips, Qt::Horizontal), h = pixels(rect.height(), twips, Qt::Vertical);
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
}

}  // namespace qm::obm
