#pragma once
// Static texts of the framed block of a previous document's first page.

#include "engine/form_sections/PageTexts.h"

namespace engine::previous {

sections::PageTextTable quadroAHeading();
sections::PageTextTable quadroALabels();
sections::PageTextTable quadroBHeading();
sections::PageTextTable quadroBLabels();
sections::PageTextTable quadroVHeading();
sections::PageTextTable quadroVLabels();
sections::PageTextTable quadroCHeading();
sections::PageTextTable quadroCLabelsG();
sections::PageTextTable quadroCLabelsF();

}  // namespace engine::previous
