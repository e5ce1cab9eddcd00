#pragma once
#include "engine/component.h"

// The close button of a progress dialog: lifts the modal veil and hides the dialog (the
// button's parent).
class ProgressDialogBtn : public eng::Component {
public:
    ProgressDialogBtn();
    void ButtonPressed();
};
