#include "mainwindow/Services.h"

namespace qm {

MainServices& mainServices() {
    static MainServices services;
    return services;
}

}  // namespace qm
