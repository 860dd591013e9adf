// Unit Rotinas: small text and date routines with which the text-mode print
// editions lay out fixed-width lines (right alignment, repeated characters,
// justification, month names, the parts of a date), and the platform name
// that the document forms ask for. All are pure functions of their
// arguments except NomePlataformaWindows. Lengths count characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/system.h"
#include "rtl/datetime.h"

// The parts of a date-time, in this order.
struct TPartesDataHora {
  std::uint16_t Ano = 0;
  std::uint16_t Mes = 0;
  std::uint16_t Dia = 0;
  std::uint16_t Hora = 0;
  std::uint16_t Minuto = 0;
  std::uint16_t Segundo = 0;
  std::uint16_t Milissegundo = 0;
};

// Blanks for the width the text passed in falls short of, then the text
// without its leading and trailing blanks. A text with blanks of its own
// therefore comes out shorter than `tamanho`; a longer text comes out whole.
std::string AlinhaDireita(std::string_view texto, int tamanho);

// Remove the blanks (code 32 only, not tabs) at both ends, the start, the end.
std::string TiraBrancos(std::string_view texto);
std::string TiraBrancosEsquerda(std::string_view texto);
std::string TiraBrancosDireita(std::string_view texto);

// `quantidade` copies of the character / of the text; "" for 0 or less.
std::string ReplicaCaracter(char32_t caracter, int quantidade);
std::string ReplicaTexto(std::string_view texto, int quantidade);

// "Janeiro" ... "Dezembro" for 1 to 12; "" for any other value.
std::string NomeMes(std::uint8_t mes);

// Splits `data_hora` by the calendar rules of the date-time type.
void DecompoeDataHora(TPartesDataHora& partes, rtl::TDateTime data_hora);

// "Windows 98" on the 9x family, "Windows NT" on the NT family, "" on any
// other system (so "" on Linux).
std::string NomePlataformaWindows();
// The answer of NomePlataformaWindows for a given platform family.
std::string NomePlataformaWindows(os::PlatformId plataforma);

// Widens `texto` to `tamanho` characters by adding blanks after its blanks,
// in one pass from left to right; once no blank is left to the right, the
// remaining blanks gather in front of the last word. A text at least as long
// as `tamanho` is cut to it; a text without blanks comes back unchanged.
std::string JustificaTexto(std::string_view texto, int tamanho);
