/*
 * Turns an errno value into a short Spanish phrase by table lookup, with a numbered text for
 * values the table lacks.
 */
#include "zolan/files.h"

#include <cerrno>

namespace zolan {

// The result is a lower-case fragment with no full stop, since CannotWrite puts it after a name
// and a colon: ENOSPC for plan.csv ends up as "no se puede escribir plan.csv: no queda espacio en
// el disco".
std::string SystemReason(int err) {
  // Every failure zolan's calls can meet (open, read, write, sync, rename),
  // and a number for anything else: never the C library's English text.
  struct Reason {
    int err;
    const char* text;
  };
  static constexpr Reason kReasons[] = {
      {ENOENT, "no existe"},
      {EACCES, "permiso denegado"},
      {EPERM, "permiso denegado"},
      {EISDIR, "es una carpeta"},
      {ENOTDIR, "una parte de la ruta no es una carpeta"},
      {ENOSPC, "no queda espacio en el disco"},
      {EDQUOT, "cuota de disco agotada"},
      {EFBIG, "el archivo supera el tamaño máximo permitido"},
      {EROFS, "sistema de archivos de solo lectura"},
      {EIO, "error de entrada/salida"},
      {EPIPE, "la tubería se cerró"},
      {EMFILE, "demasiados archivos abiertos"},
      {ENFILE, "demasiados archivos abiertos en el sistema"},
      {ENAMETOOLONG, "el nombre es demasiado largo"},
      {ELOOP, "demasiados enlaces simbólicos seguidos"},
      {ENOMEM, "no queda memoria"},
      {ETXTBSY, "el archivo es un programa en ejecución"},
      {EBUSY, "el dispositivo está ocupado"},
      {EEXIST, "ya existe"},
      {EXDEV, "está en otro sistema de archivos"},
      {ENXIO, "el dispositivo no está disponible"},
      {ENODEV, "el dispositivo no está disponible"},
      {EAGAIN, "recurso no disponible por ahora"},
      {EINTR, "interrumpido"},
      {EINVAL, "el archivo no admite esta operación"},
      {EOPNOTSUPP, "el archivo no admite esta operación"},
      {ESPIPE, "el archivo no admite esta operación"},
      {EOVERFLOW, "el archivo es demasiado grande"},
      {EBADF, "descriptor de archivo no válido"},
      {ESTALE, "el archivo remoto ya no existe"},
      {ETIMEDOUT, "se agotó el tiempo de espera"},
      {EMLINK, "demasiados enlaces"},
      {ENOTEMPTY, "la carpeta no está vacía"},
  };
  // The first match wins, so rows may share a number on a platform that gives two of these names
  // one value; as cases of a switch such a pair would not compile.
  for (const Reason& r : kReasons)
    if (r.err == err) return r.text;
  // Zero has no row and would come out as "error del sistema 0", which is why CannotWrite tests
  // for it before calling.
  return "error del sistema " + std::to_string(err);
}

}  // namespace zolan
