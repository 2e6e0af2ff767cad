#pragma once
// The program's hints: shown 1500 ms after the mouse rests, 1000 ms when moving
// from one hint to the next, kept up for a minute, on a pale blue ground.

class QApplication;

namespace pelorin {

void applyHintBehaviour(QApplication& app);

}  // namespace pelorin
