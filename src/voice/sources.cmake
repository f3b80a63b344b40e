# SPDX-License-Identifier: MIT
tarnix_core_sources(MediaStream.cpp SpeexCodec.cpp PcmBlocks.cpp EchoEffect.cpp ReverbIni.cpp
                    Spectrum.cpp VoiceProcessing.cpp)
# QtCore/QtNetwork, no widgets: the client core. The interface headers carry signals of their
# own, so moc needs to see them.
tarnix_client_core_sources(MediaConnection.cpp AudioDevices.h DSVoiceClient.cpp VoiceCapture.cpp
                           MixerSetup.cpp)
tarnix_client_sources(QtAudioDevices.cpp ReverbEditor.cpp Echo.cpp)
