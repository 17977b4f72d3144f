#!/bin/sh
DoExitAsm ()
{ echo "An error occurred while assembling $1"; exit 1; }
DoExitLink ()
{ echo "An error occurred while linking $1"; exit 1; }
echo Linking /tmp/brastok-pascal-LwVhrr/BrastokUnitCheck
OFS=$IFS
IFS="
"
/usr/bin/ld.bfd -b elf64-x86-64 -m elf_x86_64     -s  -L. -o /tmp/brastok-pascal-LwVhrr/BrastokUnitCheck -T link30923.res -e _start
if [ $? != 0 ]; then DoExitLink /tmp/brastok-pascal-LwVhrr/BrastokUnitCheck; fi
IFS=$OFS
