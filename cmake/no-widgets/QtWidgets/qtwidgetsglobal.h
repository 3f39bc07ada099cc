// Every Qt Widgets header includes this one first. The bus core and the link put this folder in front of Qt's
// own, so a widgets header reached in any spelling (<QWidget>, <QtWidgets/QWidget>, through a frame header)
// stops their build here.
#error "Qt Widgets is not available in bus/ and link/: they build on the Qt Core part of frame/ only."
