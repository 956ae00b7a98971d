#!/bin/sh
# Runs a Windows test program under Wine, in the prefix and on the display the test session set up.
# Wine's own error channel stays on (it is silent in a passing run): a program that never starts
# or dies before its first line says why there. Its fixme lines are noise.
export WINEDEBUG=fixme-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
