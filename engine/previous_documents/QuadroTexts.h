#pragma once
// Static texts of the framed block of a previous document's first page.

#include "engine/unified_form/PageTexts.h"

namespace engine::previous {

uf::PageTextTable quadroAHeading();
uf::PageTextTable quadroALabels();
uf::PageTextTable quadroBHeading();
uf::PageTextTable quadroBLabels();
uf::PageTextTable quadroVHeading();
uf::PageTextTable quadroVLabels();
uf::PageTextTable quadroCHeading();
uf::PageTextTable quadroCLabelsG();
uf::PageTextTable quadroCLabelsF();

}  // namespace engine::previous
