# Precompiled headers: the Qt and standard headers nearly every file includes, parsed once per build instead of once
# per file. Three sets, each built by the first target that asks for it and reused (REUSE_FROM) by every later one,
# which is why the sets only differ where the targets' flags differ:
#   core     Qt Core and the standard library: frame's Core part, platform, bus, link (no widgets there)
#   widgets  core plus Qt Gui and Widgets: the window libraries, the main window, the benchmarks
#   tests    widgets plus GoogleTest and the tests' Qt printers
# A set holds only headers that change with the system, never the project's own, so editing a source file never
# rebuilds a set. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON switches it all off.

set(quillmar_pch_core
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject>
    <QPointer> <QString> <QStringList> <QTimer>
    <algorithm> <array> <cmath> <functional> <memory> <optional> <span> <utility> <vector>)
set(quillmar_pch_widgets ${quillmar_pch_core}
    <QAction> <QApplication> <QCloseEvent> <QComboBox> <QDialog> <QIcon> <QKeyEvent> <QLabel> <QLineEdit> <QMdiArea>
    <QMdiSubWindow> <QMenu> <QPlainTextEdit> <QProgressBar> <QPushButton> <QScrollBar> <QStatusBar> <QToolBar>
    <QTreeWidget> <QWidget>)
set(quillmar_pch_tests ${quillmar_pch_widgets} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

# quillmar_precompile(<target> core|widgets|tests [extra headers of the set's first target])
function(quillmar_precompile target set)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    get_property(owner GLOBAL PROPERTY quillmar_pch_owner_${set})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        set_property(GLOBAL PROPERTY quillmar_pch_owner_${set} ${target})
        target_precompile_headers(${target} PRIVATE ${quillmar_pch_${set}} ${ARGN})
    endif()
endfunction()

# ccache hits on files compiled with a precompiled header only with this sloppiness and, for GCC, with the
# header's name kept in the preprocessed text (Clang: without a time stamp in the header). The launcher passes the
# setting on, so a fresh machine needs no ccache configuration of its own.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    find_program(QUILLMAR_ENV_PROGRAM env)
    set(sloppiness pch_defines,time_macros)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(sloppiness ${sloppiness},include_file_mtime,include_file_ctime)
        add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
    endif()
    if(DEFINED ENV{CCACHE_SLOPPINESS})
        set(sloppiness "$ENV{CCACHE_SLOPPINESS},${sloppiness}")
    endif()
    if(QUILLMAR_ENV_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER ${QUILLMAR_ENV_PROGRAM} CCACHE_SLOPPINESS=${sloppiness}
            ${CMAKE_CXX_COMPILER_LAUNCHER})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fpch-preprocess)
    endif()
endif()
