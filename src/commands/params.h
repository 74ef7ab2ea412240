// The generic parameter prompts: Cpar1 to Cpar8 ask for one to eight numbers plus a few
// yes/no options, Cstrpar2 for two texts, Ccombsel1 for one machine of a list. They know
// nothing of the engine: the caller presets the members, runs DoModal and reads them back.
#pragma once

#include <string>

#include "platform/operator.h"

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class Cpar : public vorn::ParamDialog {
public:
    // IDOK after the operator confirmed (members hold the edited values), else IDCANCEL.
    int DoModal();

protected:
    Cpar(int values, int checks, const char* const* captions);
};

// One number with a note line; the value edit hides when its caption is left empty.
class Cpar1 : public Cpar { public: Cpar1(); };
class Cpar2 : public Cpar { public: Cpar2(); };
class Cpar3 : public Cpar { public: Cpar3(); };
class Cpar4 : public Cpar { public: Cpar4(); };  // title shown when set
class Cpar5 : public Cpar { public: Cpar5(); };
class Cpar6 : public Cpar { public: Cpar6(); };  // title shown when set
class Cpar7 : public Cpar { public: Cpar7(); };
class Cpar8 : public Cpar { public: Cpar8(); };

// Two texts with their captions.
class Cstrpar2 : public Cpar { public: Cstrpar2(); };

// One machine of those set for sending to several machines; choice is the zero-based index.
class Ccombsel1 : public Cpar {
public:
    Ccombsel1();
    int DoModal();  // fills the list from the machine count and the language first
};
