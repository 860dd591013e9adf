// The billing date of the company, or today's.
#include "DataFaturamento.h"

#include <exception>

#include "detail/consulta.h"

namespace editions {

rtl::TDateTime DataFaturamento(const std::string& empresa) {
  try {
    auto q = framework::detail::NovaConsulta({"SELECT Navir_ven.pkg_nota_saida.data_faturamento(" +
                                              empresa + ") Data_Faturamento " + "  FROM dual "});
    q->Open();
    if (q->IsEmpty()) return rtl::Date();
    const db::TField& data = q->FieldByName("Data_Faturamento");
    // A null value would read as the zero date (30/12/1899).
    if (data.IsNull()) return rtl::Date();
    return rtl::TDateTime(data.AsDateTime());
  } catch (const std::exception&) {
    return rtl::Date();
  }
}

}  // namespace editions
