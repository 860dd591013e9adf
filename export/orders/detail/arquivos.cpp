#include "detail/arquivos.h"

#include <filesystem>
#include <fstream>

#include "rtl/exceptions.h"

namespace ordem {

std::string NomeSemPasta(const std::string& nome) {
  const std::size_t barra = nome.find_last_of("/\\");
  const std::string ultimo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (ultimo.empty() || ultimo == "." || ultimo == "..") {
    throw rtl::Exception("Nome de arquivo inválido: \"" + nome + "\".");
  }
  return ultimo;
}

std::string GravaNaPasta(const std::string& pasta, const std::string& nome,
                         const std::string& conteudo) {
  const std::string caminho = (std::filesystem::path(pasta) / NomeSemPasta(nome)).string();
  std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
  saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  if (!saida) throw rtl::Exception("Não foi possível gravar o arquivo " + caminho + ".");
  return caminho;
}

}  // namespace ordem
