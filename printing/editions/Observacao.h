// Observation helpers of the text-mode editions: the guard that gives the
// host form's memo its text back when an edition ends, and the fixed
// slices of a memo's observation text. The editions of printing/editions
// call them; they own nothing.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "U_CertificadoInspecao.h"
#include "vcl/stdctrls.h"

namespace editions {

// Sets `memo`'s text to `texto` when the guard is destroyed: on a normal
// end, an abort or any other exception. The first form keeps the memo's
// text of the moment the guard is made.
class GuardaMemo {
 public:
  explicit GuardaMemo(vcl::TMemo& memo) : GuardaMemo(memo, memo.Text()) {}
  GuardaMemo(vcl::TMemo& memo, std::string texto)
      : memo_(memo), texto_(std::move(texto)), excecoes_(std::uncaught_exceptions()) {}
  GuardaMemo(const GuardaMemo&) = delete;
  GuardaMemo& operator=(const GuardaMemo&) = delete;
  // A failure of the restore passes on, unless an exception is already on
  // its way out (that one wins).
  ~GuardaMemo() noexcept(false);

  // The text the memo gets back.
  const std::string& Texto() const { return texto_; }

 private:
  vcl::TMemo& memo_;
  std::string texto_;
  int excecoes_;
};

// The observation slices of `texto` (a memo's text): the text trimmed of
// blanks and control characters, then up to `maximo` slices of `largura`
// characters of it, each trimmed and passed through the form's
// RemoveQuebraLinha. A text of one character or none gives no slice; slice
// k (from 0) exists when the trimmed text is longer than k * `largura`.
// The slices are cut from the trimmed text, so leading blanks and line
// breaks take no room from the last slice.
std::vector<std::string> FatiasObservacao(const TF_CertificadoInspecao& form,
                                          const std::string& texto, int largura = 126,
                                          int maximo = 3);

}  // namespace editions
