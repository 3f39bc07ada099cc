#pragma once
// What the main window's load and commands ask of windows and subsystems that it starts but does not own: the
// live-data viewer, the script engine, the update check, the recent-files captions. Each hook has a harmless
// default, so the main window runs on its own; start-up wires the real ones.
#include <QString>

#include <functional>

class QWidget;

namespace qm {

class QuillmarMainForm;

struct MainServices {
    // File > New Live Data Session: opens the live-data viewer, or clears and focuses the open one.
    std::function<void(QuillmarMainForm&)> newLiveDataSession;
    // Menu and toolbar state by the active child window (nullptr: none).
    std::function<void(QuillmarMainForm&, bool childIsActive, QWidget* child)> enableParentNavigationControls;
    // The Edit menu and the toolbar's editing buttons follow the focused control.
    std::function<void(QuillmarMainForm&)> enableEditingControls;
    // The automatic update check of the start (SilentUpdate is set before).
    std::function<void(QuillmarMainForm&)> checkForUpdatesIfDue;

    // Script engine: the start-up script, its number of events, the scripting switch and the load event.
    std::function<void()> loadStartupScript;
    std::function<int()> scriptEventCount;
    std::function<void(QuillmarMainForm&, bool turnedOn)> setScriptingState;
    std::function<void(int kind)> executeOnEvent;

    // The caption form of a recent file's path, shortened to fit `maxTwips`.
    std::function<QString(const QString& path, int maxTwips)> makeShortFilename;

    // Ends the program (the event loop returns).
    std::function<void()> endProgram;
};

// The hooks in force; unset members act as their defaults.
MainServices& mainServices();

}  // namespace qm
