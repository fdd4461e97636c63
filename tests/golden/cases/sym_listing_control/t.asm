       IDT  'it''s'
       NOP
       TITL 'Main loop'
       PAGE
       NOP
       UNL
       NOP
       DATA NOSYM
       NOP
       LIST
       NOP
       DEF
       TITL 'ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK'
       PAGE
       NOP
