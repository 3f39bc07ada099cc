#pragma once
// Answers the device picker as a user would, once it is shown; records the options it was given. The runner in
// force before is put back at the end.
#include "viewer/DeviceSelect.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <utility>

namespace qmtest {

class PickerUser {
public:
    explicit PickerUser(std::function<void(qm::DeviceSelect&)> act) : act_(std::move(act)) {
        previous_ = qm::setDeviceSelectRunner([this](qm::DeviceSelect& picker) {
            options << picker.tag();
            picker.show();
            act_(picker);
        });
    }
    ~PickerUser() { qm::setDeviceSelectRunner(std::move(previous_)); }
    PickerUser(const PickerUser&) = delete;
    PickerUser& operator=(const PickerUser&) = delete;

    static void choose(qm::DeviceSelect& picker, int address) {
        picker.Cbo_Device->setCurrentIndex(picker.Cbo_Device->findText(picker.deviceEntry(address)));
    }
    QStringList options;

private:
    std::function<void(qm::DeviceSelect&)> act_;
    qm::DeviceSelectRunner previous_;
};

}  // namespace qmtest
