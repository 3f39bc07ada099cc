// Every Qt Widgets header includes this one first. The libraries below the windows (frame/core, platform/, bus/,
// link/ and the coding job) put this folder in front of Qt's own, so a widgets header reached in any spelling
// (<QWidget>, <QtWidgets/QWidget>, through a frame header) stops their build here.
#error "Qt Widgets is not available in frame/core, platform/, bus/, link/ or the coding job: they build on Qt Core."
