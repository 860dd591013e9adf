// The memo guard and the observation slices.
#include "Observacao.h"

#include "rtl/text.h"
#include "rtl/utf8.h"

namespace editions {

GuardaMemo::~GuardaMemo() noexcept(false) {
  if (std::uncaught_exceptions() == excecoes_) {
    memo_.SetText(texto_);
    return;
  }
  try {
    memo_.SetText(texto_);
  } catch (...) {  // NOLINT(bugprone-empty-catch): the exception in flight is the one to report
  }
}

std::vector<std::string> FatiasObservacao(const TF_CertificadoInspecao& form,
                                          const std::string& texto, int largura, int maximo) {
  std::vector<std::string> fatias;
  const std::string aparado = rtl::Trim(texto);
  const std::size_t n = rtl::Utf8Length(aparado);
  const std::size_t w = static_cast<std::size_t>(largura);
  if (n <= 1 || largura <= 0) return fatias;
  for (std::size_t k = 0; static_cast<int>(k) < maximo && n > k * w; ++k) {
    fatias.push_back(form.RemoveQuebraLinha(rtl::Trim(rtl::Utf8Substr(aparado, k * w, w))));
  }
  return fatias;
}

}  // namespace editions
