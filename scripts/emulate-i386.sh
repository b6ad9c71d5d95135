#!/usr/bin/env bash
# Runs a command in which every 32-bit x86 program runs under qemu, those its
# children start included (Wine starts its own helpers): in a user and mount
# namespace of its own, whose own binfmt_misc (Linux 6.7 and later allow one
# per user namespace) hands them to qemu-i386. The machine's binfmt_misc and
# its registrations are never touched; they vanish with the namespace.
#   scripts/emulate-i386.sh COMMAND [ARGS...]
# Fails, saying why, where the kernel allows no such namespace or qemu is missing.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

if [ "${1:-}" != --inside-namespace ]; then
  exec unshare --user --map-root-user --mount --propagation private "$0" --inside-namespace "$@"
fi
shift

qemu=$(command -v qemu-i386 || command -v qemu-i386-static || true)
[ -n "$qemu" ] || { echo "no qemu-i386 (Debian's qemu-user)" >&2; exit 1; }
binfmt=/proc/sys/fs/binfmt_misc
mount -t binfmt_misc binfmt_misc "$binfmt" ||
  { echo "this kernel gives a user namespace no binfmt_misc of its own" >&2; exit 1; }
# qemu's own magic and mask for i386 ELF programs and shared objects. F opens
# qemu now, so that it is found whatever the program's own mount namespace.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s' ":i386:M::$magic:$mask:$qemu:F" >"$binfmt/register"
# Wine maps the whole 32-bit address space for itself; without room set aside
# it stops at "failed to map the shared user data: c0000018".
export QEMU_RESERVED_VA=0xc0000000
# Says to the scripts within that their 32-bit programs are emulated.
export VORNELIK_I386_EMULATED=$qemu
exec "$@"
