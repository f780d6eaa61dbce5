// The up axis a file may be given, by the name that the viewer's command
// line and its reader's share: the viewer checks the name and passes it
// on, the reader turns the file so that the axis named stands upright.
#ifndef FLUSSO_ALTO_H
#define FLUSSO_ALTO_H

namespace flusso {

inline constexpr char OPZIONE_ALTO[] = "--up";

// In the order of the axes' numbers: + then - of x, y and z.
constexpr int NUMERO_ASSI = 6;
inline constexpr const char *NOMI_ASSI[NUMERO_ASSI] = {"+X", "-X", "+Y",
                                                       "-Y", "+Z", "-Z"};
// How the usage lines list them.
inline constexpr char ELENCO_ASSI[] = "+X|-X|+Y|-Y|+Z|-Z";

// The number of the axis that nome names (its letter in either case), or
// -1 when it names none.
constexpr int asse_di(const char *nome) {
  if (nome == nullptr || (nome[0] != '+' && nome[0] != '-') ||
      nome[1] == '\0' || nome[2] != '\0')
    return -1;
  const char lettera = nome[1] >= 'a' ? char(nome[1] - 'a' + 'A') : nome[1];
  if (lettera < 'X' || lettera > 'Z') return -1;
  return 2 * (lettera - 'X') + (nome[0] == '-' ? 1 : 0);
}

}  // namespace flusso

#endif
