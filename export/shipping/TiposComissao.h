// The commission types of an order and of its invoices: the caption shown
// and the value stored in TIPO_COMISSAO.
#pragma once

#include <vector>

#include "Controles.h"

namespace embarque {

inline const std::vector<framework::ItemRadio> kTiposComissao = {
    {"Conta Gráfica", "G"},
    {"Remeter", "R"},
    {"Sem Comissão", "S"},
    {"Pago em Território Nacional", "P"},
    {"Deduzido da Fatura", "D"}};

}  // namespace embarque
