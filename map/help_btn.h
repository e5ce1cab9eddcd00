#pragma once
#include "engine/component.h"

// Asks the screen for help ("ShowHelp" to the scene manager); each screen decides what help
// means. Help that is spoken by the hosts is of no use with the voices switched off, so a
// speech-dependent help button then does nothing.
class HelpBtn : public eng::Component {
public:
    HelpBtn();
    bool speechDependent = true;
    void help();
};
