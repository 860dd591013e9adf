// The document date the single-layout and Pendaro editions take when no
// emission date is typed: the billing date of the company from the
// database's invoicing package.
#pragma once

#include <string>

#include "rtl/datetime.h"

namespace editions {

// The value of NAVIR_VEN.pkg_nota_saida.data_faturamento for company
// `empresa` (its code as text), run on "Data_Base" by a query of its own that
// is freed in every case. No row, a null value or any error gives today's
// date, without a message.
rtl::TDateTime DataFaturamento(const std::string& empresa);

}  // namespace editions
