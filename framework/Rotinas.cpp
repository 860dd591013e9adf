// Unit Rotinas.
#include "Rotinas.h"

#include <array>

#include "rtl/text.h"
#include "rtl/utf8.h"

std::string AlinhaDireita(std::string_view texto, int tamanho) {
  return ReplicaCaracter(U' ', tamanho - rtl::Length(texto)) + TiraBrancos(texto);
}

std::string TiraBrancosEsquerda(std::string_view texto) {
  const std::size_t inicio = texto.find_first_not_of(' ');
  return inicio == std::string_view::npos ? std::string() : std::string(texto.substr(inicio));
}

std::string TiraBrancosDireita(std::string_view texto) {
  const std::size_t fim = texto.find_last_not_of(' ');
  return fim == std::string_view::npos ? std::string() : std::string(texto.substr(0, fim + 1));
}

std::string TiraBrancos(std::string_view texto) {
  return TiraBrancosEsquerda(TiraBrancosDireita(texto));
}

std::string ReplicaCaracter(char32_t caracter, int quantidade) {
  std::string um;
  rtl::Utf8Append(um, caracter);
  return ReplicaTexto(um, quantidade);
}

std::string ReplicaTexto(std::string_view texto, int quantidade) {
  std::string resultado;
  if (quantidade <= 0) return resultado;
  resultado.reserve(texto.size() * static_cast<std::size_t>(quantidade));
  for (int i = 0; i < quantidade; ++i) resultado.append(texto);
  return resultado;
}

std::string NomeMes(std::uint8_t mes) {
  static const std::array<const char*, 12> kNomes = {
      "Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
      "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  return mes >= 1 && mes <= 12 ? kNomes[mes - 1] : "";
}

void DecompoeDataHora(TPartesDataHora& partes, rtl::TDateTime data_hora) {
  rtl::DecodeDate(data_hora, partes.Ano, partes.Mes, partes.Dia);
  rtl::DecodeTime(data_hora, partes.Hora, partes.Minuto, partes.Segundo, partes.Milissegundo);
}

std::string NomePlataformaWindows(os::PlatformId plataforma) {
  switch (plataforma) {
    case os::PlatformId::Windows9x:
      return "Windows 98";
    case os::PlatformId::WindowsNT:
      return "Windows NT";
    case os::PlatformId::Other:
      break;
  }
  return "";
}

std::string NomePlataformaWindows() { return NomePlataformaWindows(os::CurrentPlatform()); }

std::string JustificaTexto(std::string_view texto, int tamanho) {
  const int comprimento = rtl::Length(texto);
  if (comprimento >= tamanho) return rtl::Copy(texto, 1, tamanho);
  if (rtl::Pos(" ", texto) == 0) return std::string(texto);
  std::string resultado(texto);
  int posicao = 1;
  for (int falta = tamanho - comprimento; falta > 0; --falta) {
    const int branco = rtl::Pos(" ", rtl::Copy(resultado, posicao, comprimento));
    // Inserting past the end appends, as the class library's Insert does.
    const int onde = std::min(posicao + branco, rtl::Length(resultado) + 1);
    resultado.insert(rtl::Utf8Offset(resultado, static_cast<std::size_t>(onde - 1)), " ");
    posicao += branco + 1;
  }
  return resultado;
}
