#!/bin/sh
# The faster kernels are built with instructions older processors lack: none
# of their objects may define a global or weak symbol outside their own
# namespaces, or the linker could hand that copy to code that runs anywhere.
# The objects come as arguments or as one ;-separated list.
status=0
IFS=';'
for object in $*; do
  case "$object" in *JsonKernelWestmere*|*JsonKernelHaswell*|*JsonKernelIcelake*) ;; *) continue ;; esac
  shared=$(nm -C --defined-only "$object" | grep -E '^[0-9a-f]+ [TWVBDRGS] ' |
    grep -vE '::(westmere|haswell|icelake)::|::(westmere|haswell|icelake)Ops$|DW\.ref\.' || true)
  if [ -n "$shared" ]; then
    echo "$object shares code:"
    echo "$shared"
    status=1
  fi
done
exit $status
