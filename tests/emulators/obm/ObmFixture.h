#pragma once
// The on-board monitor window on the window bench, in a temporary program folder whose EmulatorLngs/ holds a
// small language file.
#include "emulators/obm/BmbtWindow.h"

#include "emulators/EmuButton.h"
#include "emulators/ShapeWidget.h"
#include "frame/core/Cp1252.h"
#include "link/LinkState.h"

#include "support/TempProgramDir.h"
#include "support/WindowBench.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace qmtest {

// The words of the fixture language.
inline const QStringList kFixtureLanguage{
    QStringLiteral("; fixture"),          QStringLiteral("000,0000 \"Testish\""),
    QStringLiteral("001,0005 \"S\""),     QStringLiteral("001,0006 \"N\""),
    QStringLiteral("001,0007 \"E\""),     QStringLiteral("001,0008 \"W\""),
    QStringLiteral("001,0010 \"Top\""),   QStringLiteral("001,0011 \"Radio\""),
    QStringLiteral("001,0012 \"Phone\""), QStringLiteral("001,0013 \"Where\""),
    QStringLiteral("001,0014 \"Nav\""),   QStringLiteral("001,0015 \"Computer\""),
    QStringLiteral("001,0017 \"Code\""),  QStringLiteral("001,0019 \"Timer\""),
    QStringLiteral("001,0029 \"Setup\""), QStringLiteral("001,0030 \"Screen off\""),
    QStringLiteral("001,0063 \"Alt\""),   QStringLiteral("001,0070 \"Position now\""),
    QStringLiteral("001,0347 \"Words\""),
};

// Writes EmulatorLngs/<name> in the program folder, lines joined by CR LF, as 8-bit text.
inline QString writeEmulatorLng(const TempProgramDir& dir, const QString& name, const QStringList& lines) {
    QDir(dir.path()).mkpath(QStringLiteral("EmulatorLngs"));
    const QString path = dir.path() + QStringLiteral("/EmulatorLngs/") + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(qm::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Hex text of a frame without its checksum.
inline QString ikText(const QByteArray& frame) {
    return QString::fromLatin1(frame.left(frame.size() - 1).toHex(' ').toUpper());
}

// Everything a bezel decides, a line a control: each shown control's place and caption, each hidden one by name
// only (where it lies does not matter), and the window's size.
inline QStringList bezelControls(qm::BmbtWindow& w) {
    QStringList parts;
    const auto add = [&](const QString& name, const QWidget* c) {
        if (!c->isVisibleTo(&w)) {
            parts.append(name + QStringLiteral(" hidden"));
            return;
        }
        const QRect g = c->geometry();
        const auto* b = qobject_cast<const QAbstractButton*>(c);
        parts.append(QStringLiteral("%1 %2,%3 %4x%5 %6")
                         .arg(name)
                         .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                         .arg(b ? b->text() : QString()));
    };
    for (int i = 0; i < qm::obm::kButtonCount; ++i) add(QStringLiteral("key%1").arg(i), w.Cmd_Button[i]);
    for (int i = 0; i < 2; ++i) {
        add(QStringLiteral("vol%1").arg(i), w.Cmd_Vol[i]);
        add(QStringLiteral("bm%1").arg(i), w.Cmd_BM[i]);
    }
    for (int i = 0; i < 3; ++i) add(QStringLiteral("led%1").arg(i), w.Shp_LED[i]);
    for (int i = 0; i < w.Rect.size(); ++i) add(QStringLiteral("rect%1").arg(i), w.Rect[i]);
    add(QStringLiteral("frame"), w.BMBTframe);
    add(QStringLiteral("lcd"), w.LCD_Bkgnd);
    add(QStringLiteral("volControl"), w.VolControl);
    add(QStringLiteral("knob"), w.BMBT_Knob);
    add(QStringLiteral("onLed"), w.OnLED);
    add(QStringLiteral("line"), w.Line1);
    add(QStringLiteral("label2"), w.Label2);
    parts.append(QStringLiteral("window %1x%2").arg(w.width()).arg(w.height()));
    return parts;
}

class ObmTest : public WindowBench {
protected:
    ObmTest() {
        qm::app::BusProtocol = qm::app::ProtocolIK;
        qm::app::AppVersionText = QStringLiteral("3.1.4.Beta");
        writeEmulatorLng(dir, QStringLiteral("Lng_English.txt"), kFixtureLanguage);
        dialogs.questionsAnswerNo = true;  // no error report
    }
    ~ObmTest() override { delete qm::BmbtWindow::loaded(); }

    qm::BmbtWindow& window() {
        qm::BmbtWindow* w = qm::BmbtWindow::instance();
        w->show();
        return *w;
    }
    // The window after its load, talking ("Listen Only" unticked), with its frames so far taken off the record.
    qm::BmbtWindow& loaded() {
        qm::BmbtWindow& w = window();
        w.Chk_ListenOnly->setChecked(false);
        link.sent.clear();
        return w;
    }
    QStringList sentIk() const {
        QStringList l;
        for (const QByteArray& f : link.sent) l.append(ikText(f));
        return l;
    }
    // A frame as the dispatch hands it over (I/K form, checksum added).
    static QByteArray frame(std::initializer_list<int> bytes) {
        QByteArray f;
        for (int b : bytes) f.append(char(quint8(b)));
        char cs = 0;
        for (char c : f) cs = char(cs ^ c);
        f.append(cs);
        return f;
    }
    static bool shown(const QWidget* w) { return w->isVisibleTo(w->window()); }

    TempProgramDir dir;
};

}  // namespace qmtest
