; The installer's and the uninstaller's own messages, in English and in
; Korean, !include'd by NSIS.template.in after its languages. Each names
; the folder it is about; the Korean ones put no particle right after a
; variable, whose last sound they cannot know.
;
; This file is UTF-8 with a byte-order mark: makensis reads it so.

LangString needs_64_bit ${LANG_ENGLISH} "This installer is for 64-bit Windows. On 32-bit Windows, use the 32-bit installer: wordfilter-${VERSION}-win32.exe"
LangString needs_64_bit ${LANG_KOREAN} "이 설치 프로그램은 64비트 Windows용입니다. 32비트 Windows에서는 32비트용 설치 프로그램을 사용하세요: wordfilter-${VERSION}-win32.exe"

LangString needs_administrator ${LANG_ENGLISH} "Installing for all users needs an administrator's rights. Run the installer as an administrator, or install for yourself alone with /CurrentUser."
LangString needs_administrator ${LANG_KOREAN} "모든 사용자용으로 설치하려면 관리자 권한이 필요합니다. 설치 프로그램을 관리자 권한으로 실행하거나, /CurrentUser 옵션으로 현재 사용자용으로만 설치하세요."

LangString removing_earlier ${LANG_ENGLISH} "Removing the wordfilter installed in $earlier"
LangString removing_earlier ${LANG_KOREAN} "이미 설치된 wordfilter를 제거하는 중: $earlier"

LangString earlier_left ${LANG_ENGLISH} "The wordfilter installed in $earlier could not be removed (status $0). Nothing was installed."
LangString earlier_left ${LANG_KOREAN} "$earlier 폴더에 설치된 wordfilter를 제거하지 못했습니다(종료 코드: $0). 아무것도 설치하지 않았습니다."

LangString not_registered ${LANG_ENGLISH} "The installation could not be registered: its uninstaller would not be found. Run the installer again."
LangString not_registered ${LANG_KOREAN} "설치 정보를 레지스트리에 기록하지 못해 제거 프로그램을 찾을 수 없게 됩니다. 설치 프로그램을 다시 실행하세요."

LangString path_unchanged ${LANG_ENGLISH} "wordfilter is installed, but the Path environment variable could not be changed. Add the entry $INSTDIR to Path yourself."
LangString path_unchanged ${LANG_KOREAN} "wordfilter를 설치했지만 환경 변수 Path를 바꾸지 못했습니다. Path에 $INSTDIR 항목을 직접 추가하세요."

LangString uninstall_needs_administrator ${LANG_ENGLISH} "wordfilter was installed for all users: removing it needs an administrator's rights. Run the uninstaller as an administrator."
LangString uninstall_needs_administrator ${LANG_KOREAN} "wordfilter는 모든 사용자용으로 설치되어 있어 제거하려면 관리자 권한이 필요합니다. 제거 프로그램을 관리자 권한으로 실행하세요."

LangString path_left ${LANG_ENGLISH} "The Path environment variable could not be changed. Delete the entry $INSTDIR from Path yourself."
LangString path_left ${LANG_KOREAN} "환경 변수 Path를 바꾸지 못했습니다. Path에서 $INSTDIR 항목을 직접 삭제하세요."

LangString folder_kept ${LANG_ENGLISH} "The folder $INSTDIR holds files that were not installed with wordfilter: it is left as it is."
LangString folder_kept ${LANG_KOREAN} "$INSTDIR 폴더에 wordfilter와 함께 설치되지 않은 파일이 있어 폴더를 그대로 둡니다."

LangString folder_at_restart ${LANG_ENGLISH} "The folder $INSTDIR cannot be removed now: a program or a window is using it. It will be removed when Windows restarts."
LangString folder_at_restart ${LANG_KOREAN} "$INSTDIR 폴더를 지금은 삭제할 수 없습니다. 프로그램이나 창에서 사용 중입니다. Windows를 다시 시작하면 삭제됩니다."

LangString folder_left ${LANG_ENGLISH} "The folder $INSTDIR could not be removed: a program or a window is using it. Delete it yourself once nothing uses it."
LangString folder_left ${LANG_KOREAN} "$INSTDIR 폴더를 삭제하지 못했습니다. 프로그램이나 창에서 사용 중입니다. 사용이 끝나면 폴더를 직접 삭제하세요."
