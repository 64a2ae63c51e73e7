#pragma once
// The settings are written when the program ends. A desktop session that logs out asks the
// program to save its data and may end it without a normal quit, so both occasions count.
#include <functional>

class QObject;

namespace tlm {

// Calls Write when the application is about to quit and when the session manager asks for
// the program's data (each write replaces the file in one step, so twice does no harm).
// The connection ends with Context.
void WriteAtSessionEnd(QObject* Context, const std::function<void()>& Write);

}  // namespace tlm
