#pragma once
// Changing several controls of a form in one go, drawn once afterwards.
#include <functional>
#include <initializer_list>

#include "toolkit/ui/form.h"

namespace tk {

// Runs `change` (which changes the controls `ids` of the form, and opens no window) with the
// form's drawing suspended, then has each of those controls repaint its inside once, and its
// frame only where a scroll bar now looks different. A list or edit box redraws its scroll bar
// at every change of its range, at once and whether or not the bar moved (under Wine each such
// redraw takes milliseconds), although after a small change its thumb mostly stays where it was.
void ChangeControls(Form& form, std::initializer_list<int> ids, const std::function<void()>& change);

}  // namespace tk
