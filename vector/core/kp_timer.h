#pragma once
// TkpTimer: the toolkit's timer component, the forms layer's TTimer under the toolkit's name
// (streams name it). Release and the animation clock tick through it.

#include "forms/timer.h"

class TkpTimer : public TTimer {
  TAMSEL_CLASS(TkpTimer, TTimer)
public:
  using TTimer::TTimer;
};
