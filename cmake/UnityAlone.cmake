# Sources that compile on their own in a unity build: each clashes with another source of its
# target in a way tools/unity-groups.py does not see (a name that a shared header or a
# multi-line declaration holds too).
set(VEXLAR_UNITY_ALONE
    src/kestrane/core/ubprocessor.cpp
    src/kestrane/core/weathersourcedlg.cpp
    src/kestrane/drivers/lmf9x0/tkrsettingsdlg_ruvavlmf.cpp
    src/kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.cpp
    src/ulvo/hostlink/packettext.cpp
    src/vendor/lmf/simtrackerobject.cpp
    tests/kestrane/core/reflectorwrapper_test.cpp
    tests/kestrane/drivers/tplink/tppacket_test.cpp
    tests/vantorel/results/programmable4buttonremote_test.cpp
    tests/vantorel/results/tkrubprocessor_discrete_test.cpp
)
