// The machine window's command buttons: start, pause and cancel per head and for heads 1 and
// 2, zero, frame, suction, clamp, feed, fast/slow, the free command, sending and single-page
// continuous cutting. Empty until the command bodies land; the window's own controls are in
// machine_window.cpp.
#include "settings/ui/machine_window.h"

void Cmachine::OnOnePageContinue() {}
void Cmachine::OnRepeat1() {}
void Cmachine::OnRepeat2() {}
void Cmachine::OnRepeat12() {}
void Cmachine::OnRepeat3() {}
void Cmachine::OnRepeat4() {}
void Cmachine::OnPause1() {}
void Cmachine::OnPause2() {}
void Cmachine::OnPause12() {}
void Cmachine::OnPause3() {}
void Cmachine::OnPause4() {}
void Cmachine::OnCancel1() {}
void Cmachine::OnCancel2() {}
void Cmachine::OnCancel12() {}
void Cmachine::OnCancel3() {}
void Cmachine::OnCancel4() {}
void Cmachine::OnSetZero() {}
void Cmachine::OnToRange() {}
void Cmachine::OnCmd() {}
void Cmachine::OnCmd30() {}
void Cmachine::OnCmd34() {}
void Cmachine::OnAbsorb() {}
void Cmachine::OnOrigin() {}
void Cmachine::OnToZero() {}
void Cmachine::OnToLaser() {}
void Cmachine::OnFastSlow() {}
void Cmachine::OnClamp() {}
void Cmachine::OnRoll() {}
void Cmachine::OnContiRepeat() {}
void Cmachine::OnSend1() {}
void Cmachine::OnSend2() {}
void Cmachine::OnSend12() {}
void Cmachine::OnSend3() {}
void Cmachine::OnSend4() {}
